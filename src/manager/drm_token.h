#pragma once

// Whether the DRM-info store holds a type without its token, as it does when the token could not be copied
// in (vPiMgr_SetDrmInfo answered false). The host then counts on a token that nobody can hand out, so a
// parse that would take it must fail.
bool IsDrmTokenLost();
