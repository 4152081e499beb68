// The test support library is header-only apart from the fake service.
