#pragma once
// How long an end-to-end test waits at most for the built door (a text, its exit): a safety
// bound only, since every wait ends as soon as what it waits for arrives or the door ends. A
// test that waits on more than one visit at once sets a bound of its own.
namespace zendaro::test {

inline constexpr double kWait = 20;

}  // namespace zendaro::test
