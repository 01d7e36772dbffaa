#include "cli/command_line.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>

namespace railgrab {
namespace {

constexpr int kUsageError = 2;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Dashed(const QString& name) {
    return (name.size() == 1 ? "-" : "--") + name.toStdString();
}

// QCommandLineParser reports every failure as one English sentence; the two that users
// meet, a value left out and a value given to a flag, are told apart here from the
// arguments themselves.
std::string FailureText(const QCommandLineParser& parser,
                        const std::vector<CommandLineOption>& options,
                        const QStringList& arguments) {
    if (!parser.unknownOptionNames().isEmpty()) {
        return "未知选项：" + Dashed(parser.unknownOptionNames().constFirst());
    }
    for (const CommandLineOption& option : options) {
        const QString plain = Q("--" + option.name);
        if (!option.valueName.empty() && arguments.constLast() == plain) {
            return "选项 --" + option.name + " 缺少取值";
        }
    }
    for (const QString& argument : arguments) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const auto flag = std::find_if(options.begin(), options.end(), [&](const auto& o) {
            return o.valueName.empty() && Q("--" + o.name) == name;
        });
        const bool builtIn = name == QLatin1String("--help") || name == QLatin1String("--version");
        if (argument.contains(QLatin1Char('=')) && (flag != options.end() || builtIn)) {
            return "选项 " + name.toStdString() + " 不带取值";
        }
    }
    return "命令行有误：" + parser.errorText().toStdString();
}

// Terminal columns of a UTF-8 text: the option texts are ASCII or CJK, which takes two.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            columns += 1;
        } else if (byte >= 0xC0) {
            columns += 2;
        }
    }
    return columns;
}

std::string HelpText(const ProgramIdentity& program,
                     const std::vector<CommandLineOption>& options) {
    std::vector<std::pair<std::string, std::string>> rows = {{"-h, --help", "显示本帮助并退出"},
                                                             {"-v, --version", "显示版本号并退出"}};
    for (const CommandLineOption& option : options) {
        std::string left = "--" + option.name;
        if (!option.valueName.empty()) left += " <" + option.valueName + ">";
        rows.emplace_back(left, option.description);
    }
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, Columns(row.first));
    std::string text = "用法：" + program.name + " [选项]\n" + program.summary + "\n\n选项：\n";
    for (const auto& [left, description] : rows) {
        text += "  " + left + std::string(width - Columns(left) + 2, ' ') + description + "\n";
    }
    return text;
}

CommandLineOutcome Failure(const ProgramIdentity& program, const std::string& reason) {
    return {false,
            kUsageError,
            {},
            program.name + "：" + reason + "\n请用 " + program.name + " --help 查看可用的选项。\n"};
}

}  // namespace

CommandLineOutcome ParseCommandLine(const ProgramIdentity& program,
                                    const std::vector<CommandLineOption>& options,
                                    const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    parser.addOption(help);
    parser.addOption(version);
    for (const CommandLineOption& option : options) {
        parser.addOption(
            QCommandLineOption(Q(option.name), Q(option.description), Q(option.valueName)));
    }
    if (!parser.parse(arguments)) {
        return Failure(program, FailureText(parser, options, arguments));
    }
    if (parser.isSet(help)) return {false, 0, HelpText(program, options), {}};
    if (parser.isSet(version)) return {false, 0, program.name + " " + program.version + "\n", {}};
    if (!parser.positionalArguments().isEmpty()) {
        return Failure(program,
                       "多余的参数：" + parser.positionalArguments().constFirst().toStdString());
    }
    for (const CommandLineOption& option : options) {
        if (!parser.isSet(Q(option.name))) continue;
        const std::string value =
            option.valueName.empty() ? std::string() : parser.value(Q(option.name)).toStdString();
        if (!option.valueName.empty() && value.empty()) {
            return Failure(program, "选项 --" + option.name + " 缺少取值");
        }
        if (!option.take(value)) {
            return Failure(program, "选项 --" + option.name + " 的取值无效：" + value);
        }
    }
    return {true, 0, {}, {}};
}

QStringList ArgumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void PrintOutcome(const CommandLineOutcome& outcome) {
    std::fputs(outcome.output.c_str(), stdout);
    std::fputs(outcome.error.c_str(), stderr);
}

}  // namespace railgrab
