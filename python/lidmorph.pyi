# Type information for the lidmorph extension module.
import os
from typing import Any, Dict, List, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Points = npt.ArrayLike  # any (N, 3) array of numbers
_Matrix = npt.ArrayLike  # 16 numbers row by row, or a 4x4 array
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
_PlugValue = Union[None, float, int, str, "os.PathLike[str]", Sequence[float], "Mesh", Dict[str, Any], npt.ArrayLike]

class Mesh:
    """A polygon mesh: points in single precision, faces as lists of point indices from 0. Immutable."""

    def __init__(self, points: _Points, faces: Optional[Sequence[Sequence[int]]] = None) -> None: ...
    @property
    def points(self) -> npt.NDArray[np.float32]: ...
    @property
    def faces(self) -> List[List[int]]: ...
    def __len__(self) -> int: ...

class Node:
    """A lidMorph node; plugs by path exactly as in scene files."""

    def __init__(self, name: str = "lidMorph1") -> None: ...
    @property
    def name(self) -> str: ...
    @property
    def deleted(self) -> bool: ...
    def __getitem__(self, plug: str) -> Union[float, int, Tuple[float, float, float], npt.NDArray[np.float64], Dict[int, Any]]:
        """The plug's value; an element that does not exist reads as the attribute's default (-1000
        for most arrays), although the pass reads it as 0: use `in` or get() to tell them apart."""
    def __setitem__(self, plug: str, value: _PlugValue) -> None: ...
    def __delitem__(self, plug: str) -> None: ...
    def __contains__(self, plug: str) -> bool:
        """Whether the plug holds a value: False for an element that does not exist (the pass reads
        0), True for one that exists, at -1000 or not."""
    def get(self, plug: str, default: Any = None) -> Any:
        """node[plug], or default when plug is an array element, or a plug below one, that does not
        exist: node.get("twist[1]") is None there and -1000.0 only for an element really at -1000."""
    def indices(self, plug: str) -> List[int]: ...
    def deform(
        self,
        geometry: Union[Mesh, _Points],
        world_matrix: Optional[_Matrix] = None,
        members: Optional[Sequence[int]] = None,
        multi_index: int = 0,
    ) -> npt.NDArray[np.float32]: ...
    def delete(self) -> None: ...

class SceneWarning(UserWarning):
    """A value of a scene that the pass never reads, or reads otherwise than it looks."""

class Finding(NamedTuple):
    """One trap `lidmorph check` found, as its --json gives it."""

    code: str  # the kind of trap, as docs/scene-format.md lists the codes
    where: str  # the value as the scene gives it: 'setAttr "blink[0]"'
    plug: str  # the plug, with long names; empty for a geometry's own key
    what: str  # what the pass makes of it
    silenced: bool  # by the scene's "checks" list

class SceneGeometry:
    """One geometry of a scene, as the scene file gives it."""

    @property
    def mesh(self) -> Mesh: ...
    @property
    def world_matrix(self) -> npt.NDArray[np.float64]: ...
    @property
    def members(self) -> Optional[List[int]]: ...

class Scene:
    """A scene file loaded into a Node, played frame by frame as `lidmorph run` plays it."""

    @property
    def path(self) -> str: ...
    @property
    def node(self) -> Node: ...
    @property
    def geometry(self) -> List[SceneGeometry]: ...
    @property
    def frames(self) -> List[Dict[str, Any]]: ...
    def play(self, index: int) -> List[npt.NDArray[np.float32]]:
        """The points of frame `index` (from 0), one array per geometry. Plugs set or removed by hand
        on `node` are kept by every play: it is the scene's setAttr, then those edits in the order
        made (the last of each plug), then the frames up to `index`; a pass run by hand is not."""

def load(path: Optional[_Path] = None) -> str: ...
def default_plugin() -> str: ...
def info() -> Dict[str, Any]: ...
def messages() -> List[str]: ...
def read_obj(path: _Path) -> Mesh: ...
def write_obj(path: _Path, mesh: Union[Mesh, _Points], faces: Optional[Sequence[Sequence[int]]] = None, comment: str = "lidmorph") -> None: ...
def run_scene(path: _Path) -> Dict[str, Any]: ...
def load_scene(path: _Path) -> Scene: ...
def check_scene(path: _Path) -> List[Finding]: ...
def set_threads(count: int) -> None: ...
def threads() -> int: ...
