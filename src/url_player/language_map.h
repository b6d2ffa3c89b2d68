// Between the two forms of a track's language. The lookups answer a static text or NULL when they know none,
// and may be called from any thread.
#pragma once

// The two-letter tag of exactly this three-letter ISO 639-2 code, which is case-sensitive.
const char* getBcp47FromIso639(const char* code);

// The ISO 639-2 code of the language that a tag's first subtag names, in any case, and ended by '-' or '_'.
// Two letters give the language's code, of two codes the first in the alphabet: "en-GB" and "en_GB" give
// "eng". Three letters are a code already, and give that code when it is in the ISO 639-2 list or the map:
// "est-EE" gives "est", "fil-PH" gives "fil".
const char* getIso639FromBcp47(const char* tag);

// How well a track in one language serves a viewer who prefers another, both given as ISO 639-2 or as
// two-letter codes: the same language under either code, or a written form of it (Norwegian Bokmal or
// Nynorsk for a viewer who prefers Norwegian), or not at all. An empty preference finds nothing.
enum class LanguageMatch { None, Variety, Same };
LanguageMatch MatchLanguage(const char* track, const char* preferred);
