// The fake provider's client and the environment helpers of the provider
// tests, built into this suite as well: the settings commands verify keys and
// list models over HTTP against the same fake.
#include "providers/fake_provider.cpp"
#include "providers/test_support.cpp"
