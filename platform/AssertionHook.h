#pragma once

// Included ahead of every source under ui/, editor/ and platform/ and of the
// GUI tests (the first of their precompiled headers, see cobalt_layer_options
// in cmake/Layers.cmake), which are also built with JUCE_LOG_ASSERTIONS on.
// Their failing jasserts, and those of the JUCE headers they use, end in
// reportAssertion instead of building and printing a message: the plug-in
// only counts them (no allocation, no output, safe on any thread), while a
// test can install a handler and fail on them. JUCE's own compiled sources
// keep the build's settings (in a Debug build their assertions arrive here too).
#ifdef __cplusplus
namespace cobalt
{
// Called by a failing jassert on any thread. Counts, then calls the handler when one is set.
void reportAssertion (const char* file, int line) noexcept;

using AssertionHandler = void (*) (const char* file, int line);
// Installs (or, with nullptr, removes) the handler; returns the previous one. Any thread.
AssertionHandler setAssertionHandler (AssertionHandler handler) noexcept;

// Failing assertions since the module was loaded. Any thread.
long getAssertionCount() noexcept;
} // namespace cobalt

 #define JUCE_LOG_CURRENT_ASSERTION ::cobalt::reportAssertion (__FILE__, __LINE__);
#endif
