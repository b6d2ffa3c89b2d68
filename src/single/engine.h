#pragma once

// Has a freshly opened engine buffer the beginning and wait there.
void PrerollEngine();
