#!/usr/bin/python3
# orca_run.py DEBUG_FILE: runs the Orca screen reader of the system as its own launcher does,
# with two differences for a test: its debug file is line-buffered (so every phrase is there
# as soon as it is spoken), and no other screen reader of the user is looked for or ended.
# Speech goes nowhere: SPEECHD_CMD and SPEECHD_ADDRESS are set by the caller.
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca

manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
