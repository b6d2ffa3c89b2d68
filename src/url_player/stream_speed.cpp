#include "url_player/stream_speed.h"

#include "support/log_components.h"
#include "support/numbers.h"

namespace {

// Ascending. The middleware cannot play backwards at normal speed.
constexpr IKEL_STREAM_SPEED_T kSpeeds[] = {-3200000, -1600000, -800000, -400000, -300000, -200000, -50000,
    -33333, -25000, -12500, -6250, -3125, 0, 3125, 6250, 12500, 25000, 33333, 50000, 100000, 200000, 300000,
    400000, 800000, 1600000, 3200000};

constexpr IKEL_STREAM_SPEED_T kFastestAccepted = 64 * IKEL_STREAM_SPEED_NORMAL;

// Half-way goes to the higher speed.
IKEL_STREAM_SPEED_T NearestSpeed(IKEL_STREAM_SPEED_T wanted)
{
    IKEL_STREAM_SPEED_T nearest = kSpeeds[0];
    for (const IKEL_STREAM_SPEED_T next : kSpeeds) {
        if (wanted < (nearest + next) / 2)
            break;
        nearest = next;
    }
    return nearest;
}

} // namespace

bool getKelStreamSpeed(double rate, IKEL_STREAM_SPEED_T& speed)
{
    const auto wanted = SaturatingCast<IKEL_STREAM_SPEED_T>(rate * IKEL_STREAM_SPEED_NORMAL);
    if (std::isnan(rate) || wanted < -kFastestAccepted || wanted > kFastestAccepted) {
        LOG_ERROR(kUrlPlayerLog, "Invalid speed value %lf", rate);
        return false;
    }
    speed = NearestSpeed(wanted);
    LOG_CALL(kUrlPlayerLog, "tSpeed = %d", speed);
    return true;
}
