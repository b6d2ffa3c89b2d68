#!/usr/bin/env python3
"""Writes a URL with an information tag that holds the items on standard input, made with Python's own gzip,
base64 and urllib: codecs that share no mistake with the library's.

Usage: python_tag.py [--percent] [--unpadded] [--after TEXT] URL

--percent   encodes the parameter as urllib does, so the quotes become %22 (and padding %3D)
--unpadded  leaves off the base64 padding
--after     what follows the tag in the URL, such as a fragment
"""
import argparse
import base64
import gzip
import sys
import urllib.parse

arguments = argparse.ArgumentParser()
arguments.add_argument("--percent", action="store_true")
arguments.add_argument("--unpadded", action="store_true")
arguments.add_argument("--after", default="")
arguments.add_argument("url")
options = arguments.parse_args()

value = base64.urlsafe_b64encode(gzip.compress(sys.stdin.buffer.read())).decode()
if options.unpadded:
    value = value.rstrip("=")
quoted = '"' + value + '"'
parameter = (
    urllib.parse.urlencode({"X-RAXO-INF": quoted})
    if options.percent
    else "X-RAXO-INF=" + quoted
)
separator = "&" if "?" in options.url else "?"
sys.stdout.write(options.url + separator + parameter + options.after)
