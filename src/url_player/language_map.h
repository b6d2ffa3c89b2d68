// Between the two forms of a track's language. Both lookups are case-sensitive, answer a static text or NULL
// when they know none, and may be called from any thread.
#pragma once

// The two-letter tag of exactly this three-letter ISO 639-2 code.
const char* getBcp47FromIso639(const char* code);

// The code for a tag's first two characters: "en-GB" gives "eng". Of two codes for one language it is the
// first in the alphabet.
const char* getIso639FromBcp47(const char* tag);
