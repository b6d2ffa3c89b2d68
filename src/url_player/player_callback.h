#pragma once

#include "support/exception_barrier.h"
#include "support/numbers.h"
#include "support/smart_tag_ptr.h"
#include "url_player/CRGPlayback.h"

// The frame of a platform callback: runs `work` on the player that the tag names and keeps that alive
// meanwhile. Answers what the platform expects.
template<typename Work>
int WithTaggedPlayer(void* tag, Work work)
{
    constexpr int kHandled = 0;
    constexpr int kNoSuchPlayer = 2;
    KEL::Pinned<IPlaybackBase, CRGPlayback> player(PointerAsNumber(tag));
    if (!player) {
        const size_t references = player.Release();
        LOG_ERROR(kUrlPlayerLog, "Leave, release this callback, pvData = %zu, tagIdx = %zu",
            size_t {PointerAsNumber(tag)}, references);
        return kNoSuchPlayer;
    }
    CatchAll([&] { work(*player.get()); });
    return kHandled;
}
