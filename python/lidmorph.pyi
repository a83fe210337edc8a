# Type information for the lidmorph extension module.
import os
from typing import Any, Dict, List, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Points = npt.ArrayLike  # any (N, 3) array of numbers
_Matrix = npt.ArrayLike  # 16 numbers row by row, or a 4x4 array
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
_PlugValue = Union[None, float, int, str, "os.PathLike[str]", Sequence[float], "Mesh", Dict[Union[str, int], Any], npt.ArrayLike]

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
        geometry: Union["SceneGeometry", Mesh, _Points],
        world_matrix: Optional[_Matrix] = None,
        members: Optional[Sequence[int]] = None,
        multi_index: Optional[int] = None,
    ) -> npt.NDArray[np.float32]:
        """One pass on a copy of geometry. A scene's geometry (scene.geometry[g]) is deformed as the scene
        deforms it: its world_matrix, its members and multi index g, unless given here. A bare Mesh or
        array of points gets every vertex, the identity and multi index 0 for what is None."""
    # Weight maps by vertex id, 1.0 where nothing is set. The node knows a map's length from the
    # geometry it deforms: a read gives `count` values, or else the vertex count of the geometry
    # last deformed at that multi index (for target weights, the largest geometry deformed; a
    # loaded scene's geometry counts as deformed), or else the highest vertex id set + 1. Once
    # that vertex count is known, a set of another length is a ValueError naming both lengths.
    def weights(self, geometry: int = 0, count: Optional[int] = None) -> npt.NDArray[np.float32]: ...
    def set_weights(self, array: npt.ArrayLike, geometry: int = 0) -> None: ...
    def target_weights(self, index: int, count: Optional[int] = None) -> npt.NDArray[np.float32]: ...
    def set_target_weights(self, index: int, array: npt.ArrayLike) -> None: ...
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
def command(name: str, *args: Union[str, int, float, bool, Node]) -> List[Union[int, float, str]]:
    """Runs a registered command as the host's script line would. A Node is given by identity (as the
    command's selected object), not by its name, so two nodes of one name are told apart."""
def undo() -> bool: ...
def redo() -> bool: ...
def set_threads(count: int) -> None: ...
def threads() -> int: ...
