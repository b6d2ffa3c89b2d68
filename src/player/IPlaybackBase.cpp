#include "player/IPlaybackBase.h"

#include "support/log.h"

namespace {

void Unsupported(const char* operation)
{
    PrintToStderr("[IPlaybackBase] do not support %s() now", operation);
}

} // namespace

// clang-format off
void IPlaybackBase::AttachSource(void*) { Unsupported(__func__); }
void IPlaybackBase::RemoveSource(unsigned long) { Unsupported(__func__); }
void IPlaybackBase::SetKeySystem(const char*) { Unsupported(__func__); }
void IPlaybackBase::WriteData(void*) { Unsupported(__func__); }
void IPlaybackBase::SetClipRect(void*) { Unsupported(__func__); }
void IPlaybackBase::SetPlaySpeed(void*) { Unsupported(__func__); }
void IPlaybackBase::SetVolume(double) { Unsupported(__func__); }
void IPlaybackBase::SeekPlay(double) { Unsupported(__func__); }
void IPlaybackBase::GetBufferTime(void*) { Unsupported(__func__); }
void IPlaybackBase::SetHttpProxy(const char*) { Unsupported(__func__); }
void IPlaybackBase::SetCookie(const char*) { Unsupported(__func__); }
void IPlaybackBase::SelectComponent(void*) { Unsupported(__func__); }
void IPlaybackBase::UnselectComponent(void*) { Unsupported(__func__); }
void IPlaybackBase::GetBitrate(unsigned*) { Unsupported(__func__); }
void IPlaybackBase::GetLinkSpeed(unsigned*) { Unsupported(__func__); }
void IPlaybackBase::GetTrackInfo() { Unsupported(__func__); }
void IPlaybackBase::ChangeTrackInfo(unsigned) { Unsupported(__func__); }
void IPlaybackBase::SetCloseCaptionAttribute(ZEP_CC_SETTING_T*) { Unsupported(__func__); }
void IPlaybackBase::SetLoop(int) { Unsupported(__func__); }
void IPlaybackBase::SetCache(bool) { Unsupported(__func__); }
void IPlaybackBase::SetVisible(bool) { Unsupported(__func__); }
void IPlaybackBase::MemoryLoop() { Unsupported(__func__); }
void IPlaybackBase::SetExitFlag(bool) { Unsupported(__func__); }
// clang-format on
