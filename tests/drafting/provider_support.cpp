// The fake model provider and the scoped environment of the provider tests,
// built into this suite as well: drafting's runs call the model over HTTP
// exactly as the provider clients do.

#include "providers/fake_provider.cpp"
#include "providers/test_support.cpp"
