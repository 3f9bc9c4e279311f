// The fake model provider's test driver, shared with the provider tests, built
// into this program too for the chat commands' tests.
#include "providers/fake_provider.cpp"  // NOLINT(bugprone-suspicious-include)
