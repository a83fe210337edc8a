#ifndef LIDMORPH_SHAPING_CONSTANTS_H
#define LIDMORPH_SHAPING_CONSTANTS_H

// The fixed constants of the lid arithmetic. The angles and thirds are 8-decimal literals, not
// exact fractions of pi or of 1: stored rigs were tuned against exactly these values.

const double kHalfPi = 1.57079633;
const double kPi = 3.14159265;
const double kTwoPi = 6.28318531;
const double kDegreesToRadians = 0.01745329;
const double kRadiansToDegrees = 57.29577951;
// Offset curve knots and segment thresholds.
const double kOneThird = 0.33333333;
const double kTwoThirds = 0.66666667;

// A coordinate difference up to this is no change (strict comparison: a NaN is none either).
const double kChangeTolerance = 0.0001;
// A bulge weight up to this leaves its vertex alone.
const double kBulgeWeightThreshold = 0.0001;

#endif
