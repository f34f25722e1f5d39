"""How align_stack tells its progress: the caller's callback, or a tqdm bar on a terminal."""

from __future__ import annotations

import sys


class _Bar:
    """A tqdm bar over the pairs, opened at the first pair done (a resumed run starts part full)."""

    def __init__(self, tqdm):
        self.tqdm, self.bar = tqdm, None

    def __call__(self, done: int, total: int) -> None:
        if self.bar is None:
            self.bar = self.tqdm(total=total, initial=done - 1, unit="pair", desc="align_stack",
                                 leave=False)
        self.bar.update(1)

    def close(self) -> None:
        if self.bar is not None:
            self.bar.close()


def _default():
    if not sys.stderr.isatty():
        return None
    try:
        from tqdm.auto import tqdm
    except ImportError:
        return None
    return _Bar(tqdm)


class Progress:
    """The run's side of `progress`: never raises into the run; what the callback raised is kept."""

    def __init__(self, progress):
        if progress is not None and progress is not False and not callable(progress):
            raise TypeError(f"progress must be a callable progress(done, total), None or False, "
                            f"not {type(progress).__name__}")
        self.callback = _default() if progress is None else progress or None
        self.error = None

    def report(self):
        """What the compiled run calls after each pair: True to go on."""
        if self.callback is None:
            return None

        def told(done: int, total: int) -> bool:
            try:
                self.callback(done, total)
                return True
            except BaseException as error:  # noqa: B036 -- raised again once the run ends
                self.error = error
                return False
        return told

    def close(self) -> None:
        if isinstance(self.callback, _Bar):
            self.callback.close()

    def raise_failure(self) -> None:
        """Raises what the callback raised, when it did."""
        if self.error is not None:
            raise self.error
