// `inkband modes`
#pragma once

namespace CLI {
class App;
}

namespace inkband::cli {

CLI::App* AddModesCommand(CLI::App& app);

void RunModesCommand();

}  // namespace inkband::cli
