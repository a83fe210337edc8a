#include "python/PythonErrors.h"

#include "Driver.h"
#include "base/Errors.h"
#include "meshio/RegularFile.h"

namespace lidmorph_python {

namespace py = pybind11;

void requireReadableFile(const std::string& path, const std::string& doing) {
    try {
        const meshio::RegularFile probe(path);
    } catch (const meshio::FileUnreadable& e) {
        throw FileError(e.number(), doing + ": " + e.what(), path);
    }
}

void raiseDriverError(const std::exception& error, DriverWork work, const std::string& context) {
    const std::string what = context + error.what();
    if (work == DriverWork::Host) throw HostError(what);
    throw BadArgument(what);
}

std::string pathFrom(py::handle path) { return py::module_::import("os").attr("fsdecode")(path).cast<std::string>(); }

void stopOnSignals() {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

void registerErrors() {
    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const FileError& e) {
            PyErr_SetObject(PyExc_OSError, py::make_tuple(e.number(), e.what(), e.path()).ptr());
        } catch (const HostError& e) {
            PyErr_SetString(PyExc_RuntimeError, e.what());
        } catch (const BadArgument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const MissingElement& e) {
            PyErr_SetObject(PyExc_KeyError, py::str(e.what()).ptr());
        } catch (const base::InputError& e) {
            // As the command's one-line error, without its "lidmorph: error: ".
            PyErr_SetString(PyExc_ValueError, (e.source() + ": " + e.what()).c_str());
        } catch (const base::BadValue& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const lidhost::driver::Error& e) {
            // Calls for the host's own work map theirs with raiseDriverError; what else the
            // driver refuses is a plug, a value or a member id the script gave.
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
}

} // namespace lidmorph_python
