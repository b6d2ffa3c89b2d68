// Between the two forms of a track's language. Both lookups are case-sensitive, answer a static text or NULL
// when they know none, and may be called from any thread.
#pragma once

// The two-letter tag of exactly this three-letter ISO 639-2 code.
const char* getBcp47FromIso639(const char* code);

// The code of the language that a tag's first subtag names. Two letters give the language's code, of two
// codes the first in the alphabet: "en-GB" gives "eng". Three letters are a code already, and give that code
// when the map knows its language: "est-EE" gives "est".
const char* getIso639FromBcp47(const char* tag);
