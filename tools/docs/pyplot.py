"""matplotlib's pyplot for the report scripts, drawing to files (the Agg backend).

When the running interpreter has no matplotlib, the calling script runs itself again under the system
Python, which Debian's python3-matplotlib serves; without it there either, the script stops with what
to install.
"""

import os
import sys


def load(script):
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        sys.exit(f"{script}: needs matplotlib (apt-get install python3-matplotlib)")
    return plt
