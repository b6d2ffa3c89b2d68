#pragma once

#include "support/log.h"

// The set has one volume, the viewer's. A player applies an element's volume by scaling that, and gives it
// back when it ends. A volume that is not the one last written here must be the viewer's doing.
//
// Worker thread only. Each operation answers false when it was refused or the set did not take the volume.
class VolumeScaler {
public:
    explicit VolumeScaler(const LogComponent& log)
        : m_log(log)
    {
    }

    // True for a factor of 1 while no scaling is in force.
    bool ChangesNothing(double factor) const;

    // Scales the viewer's volume, never an already scaled one. Refuses a negative factor and NaN.
    bool Scale(double factor);

    // The two ways back. If the viewer has turned the scaled volume, the first leaves it at that, and the
    // second turns the unscaled volume by as much.
    bool RestoreUnlessTurned();
    bool RestoreCarryingTurn();

    uint16_t ViewerVolume() const { return gu2SysVolume; }

private:
    bool Restore(uint16_t volume);

    const LogComponent& m_log;
    uint16_t gu2PreVolume = 0; // last written here
    uint16_t gu2SysVolume = 0; // the viewer's
    bool m_scaled = false;
};
