#pragma once

#include <tvmedia/export.h>

#include <string>

extern "C" {

// The key system that a fed stream was given last. A stream's worker thread writes it before it sends
// CHUV_NFY_SETKEYSYSTEM_DONE: read it only while no vStrmMgr_SetKeySystem is under way. Never destroyed.
extern TVMEDIA_API std::string g_cur_key_system;
}
