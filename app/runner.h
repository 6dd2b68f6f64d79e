#pragma once
// The runner as the game's executable and the page run it: the runner's own commands
// (runner/runner.h) and what this front end adds by drawing: `screenshot`, and the font that
// `texts fit` measures with.

#include <iosfwd>
#include <memory>

#include "runner/runner.h"

namespace bowlful::app {

using runner::RunnerError;

class Fonts;

class Runner : public bowlful::runner::Runner {
public:
    // Errors go to `err` (standard error unless a test gives its own stream).
    Runner(platform::Harness& harness, std::ostream& out);
    Runner(platform::Harness& harness, std::ostream& out, std::ostream& err);
    ~Runner() override;

private:
    std::unique_ptr<Fonts> fonts_;  // opened by the first `texts fit`
};

}  // namespace bowlful::app
