// The environment helpers of the provider tests (ScopedEnv, used by the
// private keyring), built into this suite as well.
#include "providers/test_support.cpp"
