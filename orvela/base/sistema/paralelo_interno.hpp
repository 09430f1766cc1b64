#pragma once
// How the pool counts the processors it may use: the affinity mask, then the CPU
// quota of the process's cgroup. Seen by the tests, which read a fake cgroup tree.
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvela {

// The CPU quota of the cgroup the process is in, in processors (1.5 for
// "150000 100000"), the tightest one on the way from its group up to `raiz`;
// nothing when no group limits it. `proc_cgroup` is the text of /proc/self/cgroup:
// a "0::PATH" line is cgroup v2 (`cpu.max` under raiz/PATH), a line whose
// controllers include "cpu" is v1 (`cpu.cfs_quota_us` and `cpu.cfs_period_us`
// under raiz/cpu/PATH or raiz/cpu,cpuacct/PATH).
std::optional<double> cota_de_cpu(const std::filesystem::path& raiz, std::string_view proc_cgroup);

// Processors the process may run on: the affinity mask's count, lowered to the
// quota rounded up (at least 1); nothing when neither can be read.
std::optional<int> processadores_permitidos();

}  // namespace orvela
