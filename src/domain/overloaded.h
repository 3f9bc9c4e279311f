#pragma once

// A visitor made of lambdas, one per alternative:
//   std::visit(overloaded{[](const A&) {...}, [](const B&) {...}}, v);

namespace pelr::domain {

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace pelr::domain
