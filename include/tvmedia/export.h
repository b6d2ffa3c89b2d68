#pragma once

// Marks what libtvmedia.so exports. Everything else is hidden.
#define TVMEDIA_API __attribute__((visibility("default")))
