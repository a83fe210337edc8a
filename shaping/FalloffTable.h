#ifndef LIDMORPH_SHAPING_FALLOFFTABLE_H
#define LIDMORPH_SHAPING_FALLOFFTABLE_H

// The bulge falloff: 65 samples over the normalised cone angle, read-only and shared by all nodes.
extern const double kBulgeFalloffTable[65];

// Distance between two samples of the table in normalised cone angle (1/64).
const double kFalloffStep = 0.015625;

#endif
