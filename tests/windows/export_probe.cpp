// A module packaged like the Windows deliverables: only the two entry points
// named to the packaging function may appear in its export table.

extern "C" int ProbeEntry() { return 1; }
extern "C" int ProbeExit() { return 0; }
extern "C" int ProbeInternal() { return 2; }
int ProbeHelper(int x) { return x + ProbeInternal(); }
