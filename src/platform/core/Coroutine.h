#pragma once
// C++20's coroutine support under one name, `platform::coro`: the standard <coroutine>, or where the
// standard library still ships it only as <experimental/coroutine> (libc++ 13, the web build's), that.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace platform {
namespace coro = std::experimental;
}
#endif
