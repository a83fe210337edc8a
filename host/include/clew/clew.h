// The kit's other name for its OpenCL header: the same declarations as <clew/clew_cl.h>.
#ifndef LIDHOST_CLEW_CLEW_H
#define LIDHOST_CLEW_CLEW_H

#include <clew/clew_cl.h>

#endif
