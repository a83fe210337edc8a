#ifndef LIDMORPH_SHAPING_FOLLOWEASING_H
#define LIDMORPH_SHAPING_FOLLOWEASING_H

// How much a lid's blend gains when the eye turns: an eased curve from -open at ratio -1
// through 0 to +close at ratio +1, scaled by weight. side is false for the even member,
// whose ratio runs the other way.
double followEasing(double ratio, double open, double close, bool side, double weight);

#endif
