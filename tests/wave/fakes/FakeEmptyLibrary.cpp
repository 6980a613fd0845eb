// A shared library that exports none of the codec functions: loading it
// succeeds, resolving any of them fails.

extern "C" __attribute__((visibility("default"))) int quorvane_fake_empty_library()
{
  return 1;
}
