// The texts that a parser hands to the host, which are `malloc` blocks.
#pragma once

#include <initializer_list>
#include <string_view>

// Points `field` at a new copy, without looking at what it held. False, and NULL, when memory has run out.
bool StoreText(char*& field, std::string_view text);

// Frees each text and sets its field to NULL.
void ReleaseTexts(std::initializer_list<char**> fields);

// Replaces *ppUrl, into which `url` may point, by a copy of `url`. When memory has run out it logs
// `complaint`, leaves NULL and answers false.
bool ReplaceUrl(char** ppUrl, std::string_view url, const char* complaint = "Leave,malloc fail.url");
