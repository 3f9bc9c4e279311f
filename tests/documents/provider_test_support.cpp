// The fake provider and the environment helpers of the provider tests, built
// into this test program too: the routing commands call providers over HTTP.
#include "providers/fake_provider.cpp"
#include "providers/test_support.cpp"
