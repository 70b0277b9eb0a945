# Tests of this window group.
