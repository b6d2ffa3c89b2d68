/*
 * Scales the set's one volume by a factor and later undoes it. Before writing, a scaling or a
 * restore weighs the present volume against the last one written, since a difference is the
 * viewer's turn. A refused write leaves the remembered volumes as they were, so the next attempt
 * starts from the same values.
 */
#include "player/volume_scaler.h"

#include "support/numbers.h"

#include <tvplatform/tv_services.h>

namespace {

constexpr double kUnityTolerance = 0.0001;

bool IsUnity(double factor)
{
    return std::fabs(factor - 1.0) < kUnityTolerance;
}

uint16_t WithinRange(int volume)
{
    return static_cast<uint16_t>(std::clamp<int>(volume, 0, TVAP_VOLUME_MAX));
}

} // namespace

bool VolumeScaler::ChangesNothing(double factor) const
{
    // A factor of 1 still has work to do after a scaling: it puts the unscaled volume back.
    return IsUnity(factor) && !m_scaled;
}

bool VolumeScaler::Scale(double factor)
{
    if (!HOST_REQUIRES(m_log, factor >= 0.0))
        return false;
    if (ChangesNothing(factor))
        return true;

    const uint16_t current = tvap_volctrl_getVolume();
    LOG_CALL(
        m_log, "u2GetVolume = %d, gu2PreVolume = %d, gu2SysVolume = %d", current, gu2PreVolume, gu2SysVolume);
    // With 40 scaled by 0.5 to 20, a later factor of 0.25 that still reads 20 starts from 40 and
    // writes 10. A reading of 30 becomes the new base.
    const uint16_t base = current == gu2PreVolume ? gu2SysVolume : current;
    const uint16_t target = WithinRange(IsUnity(factor) ? base : SaturatingCast<int>(base * factor));
    const uint16_t result = tvap_volctrl_setVolume(target, 0);
    LOG_CALL(m_log, "u2SetVolume = %d, u2Ret = %d", target, result);
    if (result != 0) {
        LOG_ERROR(m_log, "tvap_volctrl_setVolume error, u2Ret = %d", result);
        return false;
    }
    // The two volumes change together or not at all: a restore works with their difference.
    gu2SysVolume = base;
    gu2PreVolume = target;
    m_scaled = !IsUnity(factor);
    return true;
}

bool VolumeScaler::RestoreUnlessTurned()
{
    const uint16_t current = tvap_volctrl_getVolume();
    if (current == gu2PreVolume)
        return Restore(gu2SysVolume);
    gu2SysVolume = current;
    return true;
}

bool VolumeScaler::RestoreCarryingTurn()
{
    // With 40 scaled to 20 and then turned to 25, this restores 40 + 25 - 20 = 45. The sum is an
    // int, so one below zero is clamped and does not wrap. Before any scaling both fields are 0,
    // which leaves the present volume.
    return Restore(WithinRange(gu2SysVolume + tvap_volctrl_getVolume() - gu2PreVolume));
}

bool VolumeScaler::Restore(uint16_t volume)
{
    const uint16_t result = tvap_volctrl_setVolume(volume, 0);
    if (result != 0) {
        LOG_ERROR(m_log, "tvap_volctrl_setVolume error, u2Ret = %d", result);
        return false;
    }
    // Equal values keep a second restore from applying the same turn twice.
    gu2SysVolume = gu2PreVolume = volume;
    m_scaled = false;
    LOG_CALL(m_log, "gu2SysVolume = %d, u2Ret = %d", gu2SysVolume, result);
    return true;
}
