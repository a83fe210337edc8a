// A module whose entry points take the other generation's MObject: built for a kit of the other
// generation, as the application sees it. The host must refuse it before calling anything.
// Built without the platform's headers, so that it can declare that MObject itself.
#if LIDMORPH_OTHER_GENERATION_NAMESPACED
namespace Autodesk {
namespace Maya {
namespace OpenMaya20220000 {
class MObject {};
} // namespace OpenMaya20220000
} // namespace Maya
} // namespace Autodesk
typedef Autodesk::Maya::OpenMaya20220000::MObject OtherObject;
#else
class MObject {};
typedef MObject OtherObject;
#endif

#include <cstdlib>

// The host would crash here, never return: it must not call either.
__attribute__((visibility("default"))) int initializePlugin(OtherObject) { std::abort(); }
__attribute__((visibility("default"))) int uninitializePlugin(OtherObject) { std::abort(); }

extern "C" {
__attribute__((visibility("default"))) char MApiVersion[] = "0";
}
