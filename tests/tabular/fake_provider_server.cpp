// The fake provider's test driver, shared with the providers' suite, compiled
// into this suite too.
#include "providers/fake_provider.cpp"
