"""The type stub sits beside the module and names exactly what the module offers, with the
same parameters."""

import ast
import inspect
import re
from pathlib import Path

import lidmorph

STUB = Path(lidmorph.__file__).with_name("lidmorph.pyi")
SPECIAL = {"__version__", "__init__", "__getitem__", "__setitem__", "__delitem__", "__contains__", "__len__"}


def public(names):
    return {n for n in names if not n.startswith("_") or n in SPECIAL}


def stub_functions():
    """name -> parameter names, for module functions ("load") and methods ("Node.deform")."""
    tree = ast.parse(STUB.read_text())
    found, names = {}, set()
    for item in tree.body:
        if isinstance(item, ast.AnnAssign):
            names.add(item.target.id)
        if isinstance(item, ast.FunctionDef):
            names.add(item.name)
            found[item.name] = [a.arg for a in item.args.args]
        if isinstance(item, ast.ClassDef):
            names.add(item.name)
            for member in item.body:
                if isinstance(member, ast.FunctionDef):
                    properties = [d for d in member.decorator_list if getattr(d, "id", "") == "property"]
                    found[f"{item.name}.{member.name}"] = None if properties else [a.arg for a in member.args.args]
    return names, found


def offered_parameters(function):
    """Parameter names from the signature line pybind11 writes at the top of a docstring."""
    signature = function.__doc__.splitlines()[0]
    return re.findall(r"(\w+):", signature[signature.index("(") : signature.rindex(")")])


def test_the_stub_names_what_the_module_offers():
    names, functions = stub_functions()
    assert names == {n for n in public(dir(lidmorph)) if not inspect.ismodule(getattr(lidmorph, n))}
    for cls in ("Node", "Mesh"):
        stubbed = {key.split(".")[1] for key in functions if key.startswith(cls + ".")}
        assert stubbed == public(vars(getattr(lidmorph, cls))), cls


def test_the_stub_gives_the_modules_parameters():
    _, functions = stub_functions()
    for name, parameters in functions.items():
        if parameters is None:
            continue
        owner, _, member = name.rpartition(".")
        function = getattr(getattr(lidmorph, owner), member) if owner else getattr(lidmorph, member)
        if member == "__len__":
            continue  # pybind11 writes no names for it beyond self
        assert offered_parameters(function) == parameters, name
