#include "PythonErrors.h"

#include "Driver.h"
#include "Errors.h"

namespace lidmorph_python {

namespace py = pybind11;

void registerErrors() {
    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const FileError& e) {
            PyErr_SetObject(PyExc_OSError, py::make_tuple(e.number(), e.what(), e.path()).ptr());
        } catch (const BadArgument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const MissingElement& e) {
            PyErr_SetObject(PyExc_KeyError, py::str(e.what()).ptr());
        } catch (const runner::InputError& e) {
            // As the command's one-line error, without its "lidmorph: error: ".
            PyErr_SetString(PyExc_ValueError, (e.source() + ": " + e.what()).c_str());
        } catch (const runner::BadValue& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const lidhost::driver::Error& e) {
            // What the driver refuses is a plug, a value or a member id the script gave.
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
}

} // namespace lidmorph_python
