// Options of the bench programs, taken out of their arguments before Google Benchmark reads them.
//
//   benchsupport::Args args(argc, argv, "what the bench measures");
//   g_rounds = args.integer("--rounds", g_rounds, "interleaved rounds");
//   const bool quick = args.flag("--quick", "one size only");
//   args.finish(argc, argv);  // --help, errors; leaves Google Benchmark's flags
//
// "--help" prints the bench's own options, then Google Benchmark's, and ends the program
// with 0; an unknown option, a missing value or a value out of range ends it with 2 and
// says which. Both before the bench starts anything.
#pragma once

#include <benchmark/benchmark.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

class Args {
public:
    Args(int argc, char** argv, std::string about) : m_about(std::move(about))
    {
        m_program = argc > 0 && argv[0] ? argv[0] : "bench";
        const size_t slash = m_program.rfind('/');
        if (slash != std::string::npos)
            m_program.erase(0, slash + 1);
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i] ? argv[i] : "");
        m_taken.assign(m_args.size(), false);
    }

    // "--name N" or "--name=N", a whole number of at least `minimum`; `fallback` when absent.
    int integer(const char* name, int fallback, const char* help, int minimum = 1)
    {
        describe(name, "N", help + std::string(" (") + std::to_string(fallback) + ")");
        std::string text;
        if (!value(name, text))
            return fallback;
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || errno || v < minimum || v > INT_MAX)
            fail(std::string(name) + " wants a whole number of " + std::to_string(minimum) + " or more, not \"" + text +
                 "\"");
        return int(v);
    }

    // "--name TEXT" or "--name=TEXT"; `fallback` when absent. `choices` ("a|b"), when
    // given, are the only values taken.
    std::string text(const char* name, const std::string& fallback, const char* help, const char* choices = nullptr)
    {
        describe(name, choices ? choices : "TEXT", help);
        std::string v;
        if (!value(name, v))
            return fallback;
        if (choices && !oneOf(v, choices))
            fail(std::string(name) + " is one of " + choices + ", not \"" + v + "\"");
        return v;
    }

    // "--name" alone.
    bool flag(const char* name, const char* help)
    {
        describe(name, "", help);
        bool found = false;
        for (size_t i = 0; i < m_args.size(); ++i)
            if (!m_taken[i] && m_args[i] == name)
                m_taken[i] = found = true;
        return found;
    }

    // A bare whole number (for benches that took one before their options had names).
    int bare(const char* what, int fallback, const char* help)
    {
        describe(what, "", help + std::string(" (") + std::to_string(fallback) + ")");
        for (size_t i = 0; i < m_args.size(); ++i) {
            const std::string& a = m_args[i];
            if (m_taken[i] || a.empty() || a.find_first_not_of("0123456789") != std::string::npos)
                continue;
            m_taken[i] = true;
            const long v = std::strtol(a.c_str(), nullptr, 10);
            if (v < 1 || v > INT_MAX)
                fail(std::string(what) + " is a whole number of 1 or more, not \"" + a + "\"");
            return int(v);
        }
        return fallback;
    }

    // Handles "--help" and what no option took: with `benchmarkFlags`, Google
    // Benchmark's "--benchmark_..." flags stay in argc/argv for benchmark::Initialize;
    // anything else is refused.
    void finish(int& argc, char**& argv, bool benchmarkFlags = true)
    {
        std::vector<char*> rest{argv[0]};
        for (size_t i = 0; i < m_args.size(); ++i) {
            if (m_taken[i])
                continue;
            const std::string& a = m_args[i];
            if (a == "--help" || a == "-h") {
                printUsage(benchmarkFlags);
                std::exit(0);
            }
            if (benchmarkFlags && (a.rfind("--benchmark_", 0) == 0 || a.rfind("--v=", 0) == 0)) {
                rest.push_back(argv[i + 1]);
                continue;
            }
            fail(a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument \"" + a + "\"");
        }
        if (benchmarkFlags) {
            // Google Benchmark refuses what it does not know with a message of its own.
            int n = int(rest.size());
            rest.push_back(nullptr);
            m_rest = rest;
            argc = n;
            argv = m_rest.data();
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv))
                std::exit(2);
        } else {
            rest.push_back(nullptr);
            m_rest = rest;
            argc = int(m_rest.size()) - 1;
            argv = m_rest.data();
        }
    }

private:
    struct Option {
        std::string name, value, help;
    };

    void describe(const char* name, const char* valueName, const std::string& help)
    {
        m_options.push_back({name, valueName, help});
    }

    bool value(const char* name, std::string& out)
    {
        const std::string prefix = std::string(name) + "=";
        bool found = false;
        for (size_t i = 0; i < m_args.size(); ++i) {
            if (m_taken[i])
                continue;
            if (m_args[i] == name) {
                if (i + 1 >= m_args.size())
                    fail(std::string(name) + " wants a value");
                m_taken[i] = m_taken[i + 1] = true;
                out = m_args[i + 1];
                found = true;
                ++i;
            } else if (m_args[i].rfind(prefix, 0) == 0) {
                m_taken[i] = true;
                out = m_args[i].substr(prefix.size());
                found = true;
            }
        }
        return found;  // the last one given counts
    }

    static bool oneOf(const std::string& v, const char* choices)
    {
        const std::string all = std::string("|") + choices + "|";
        return !v.empty() && all.find("|" + v + "|") != std::string::npos;
    }

    void printUsage(bool benchmarkFlags) const
    {
        std::printf("usage: %s [options]%s\n\n%s\n\noptions:\n", m_program.c_str(),
                    benchmarkFlags ? " [Google Benchmark flags]" : "", m_about.c_str());
        for (const Option& o : m_options) {
            const std::string left = o.name + (o.value.empty() ? "" : " " + o.value);
            std::printf("  %-26s %s\n", left.c_str(), o.help.c_str());
        }
        std::printf("  %-26s %s\n", "--help", "this text");
        if (benchmarkFlags) {
            std::printf("\nGoogle Benchmark's flags:\n");
            std::fflush(stdout);
            benchmark::PrintDefaultHelp();
        }
        std::fflush(stdout);
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", m_program.c_str(), why.c_str());
        std::exit(2);
    }

    std::string m_program;
    std::string m_about;
    std::vector<std::string> m_args;
    std::vector<bool> m_taken;
    std::vector<Option> m_options;
    std::vector<char*> m_rest;
};

// The whole main of a bench made of Google Benchmark's registered runs alone:
//   int main(int argc, char** argv) { return benchsupport::benchmarkMain(argc, argv, "what it measures"); }
inline int benchmarkMain(int argc, char** argv, const char* about)
{
    Args args(argc, argv, about);
    args.finish(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Takes "--name value" out of the arguments; `fallback` when absent or not positive.
inline int intArg(std::vector<char*>& args, const char* name, int fallback)
{
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (std::strcmp(args[i], name) == 0) {
            const int v = std::atoi(args[i + 1]);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return v > 0 ? v : fallback;
        }
    return fallback;
}

} // namespace benchsupport
