/*
 * Renders the option table of a CLI::App as two texts, a manual page and a bash completion script,
 * each built in memory and returned as one string. Both walk the options through ShownOptions, so
 * an option left out of one is left out of the other, and both ask Argument what an option takes.
 * The manual page passes the app's own texts through Roff. The script puts option names and choice
 * words between single quotes as they are, so they must not contain a single quote.
 */
#include "app/command_line_docs.h"

#include <sstream>
#include <vector>

namespace tarvik {
namespace {

// The options --help shows, in its order.
std::vector<const CLI::Option*> ShownOptions(const CLI::App& app) {
  std::vector<const CLI::Option*> shown;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hides an option by giving it an empty group. Requiring a long name also drops
    // positionals and options with short names only, so callers can count on at least one long
    // name.
    if (!option->get_group().empty() && !option->get_lnames().empty()) shown.push_back(option);
  }
  return shown;
}

// Text safe in man(7) markup: backslashes and hyphens escaped, and no line
// that starts with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The zero-width \& keeps troff from taking the line for a request: ".tarvik" becomes
    // "\&.tarvik" and prints unchanged.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// What an option takes, as --help names it; empty for a flag.
std::string Argument(const CLI::Option& option) {
  // The item count decides, not the type name, so a flag yields an empty string whatever its type
  // is called.
  return option.get_items_expected_max() == 0 ? std::string() : option.get_type_name();
}

// The options whose argument is named |type| ("FILE", "DIR"), as a case
// pattern ("--config|--cookies"); empty when none is.
std::string Taking(const CLI::App& app, const std::string& type) {
  std::string pattern;
  for (const CLI::Option* option : ShownOptions(app)) {
    // The whole type name must match; a choice such as "a|b" is left to BashCompletion.
    if (Argument(*option) != type) continue;
    for (const std::string& name : option->get_lnames()) {
      pattern += (pattern.empty() ? "--" : "|--") + name;
    }
  }
  return pattern;
}

}  // namespace

std::string ManPage(const CLI::App& app) {
  std::ostringstream page;
  page << ".TH TARVIK 1 \"\" \"" << Roff(app.version()) << "\" \"User Commands\"\n"
       << ".SH NAME\n"
       << "tarvik \\- harvest the photo galleries of a gallery site onto the local disk\n"
       << ".SH SYNOPSIS\n"
       << ".B tarvik\n"
       << "[\\fIOPTIONS\\fR]\n"
       << ".SH DESCRIPTION\n"
       << Roff(app.get_description()) << "\n"
       << ".PP\n"
       << "Every picture of every gallery the site lists is saved under the picture folder, "
          "one folder per category and gallery; a ledger in that folder lets the next run "
          "resume without a request for what is on disk.\n"
       << ".SH OPTIONS\n";
  for (const CLI::Option* option : ShownOptions(app)) {
    page << ".TP\n";
    const std::vector<std::string>& shorts = option->get_snames();
    std::string names;
    for (const std::string& name : shorts) names += "\\fB\\-" + Roff(name) + "\\fR, ";
    for (const std::string& name : option->get_lnames()) {
      names += "\\fB\\-\\-" + Roff(name) + "\\fR, ";
    }
    // Each name was added with a trailing ", ", cut here from the last one. The string is never
    // shorter than two characters because ShownOptions guarantees a long name.
    names.resize(names.size() - 2);
    if (std::string argument = Argument(*option); !argument.empty()) {
      names += " \\fI" + Roff(argument) + "\\fR";
    }
    page << names << "\n" << Roff(option->get_description()) << "\n";
  }
  // Filling is switched off around the footer so that its line breaks survive.
  page << ".SH EXIT STATUS\n.nf\n"
       << Roff(app.get_footer()) << "\n.fi\n"
       << ".SH FILES\n"
       << ".TP\n.I $XDG_DATA_HOME/tarvik\n"
       << "(by default ~/.local/share/tarvik; the program's own folder instead when it can be "
          "written): data/setsoft.ini, the settings the window saves, and the default picture "
          "folder.\n"
       << ".TP\n.I PICTURE_FOLDER/.tarvik.sqlite\n"
       << "The ledger: what the crawl knows of each gallery, page and picture.\n"
       << ".SH SEE ALSO\n"
       << "/usr/share/doc/tarvik/README.md, the whole guide; "
          "/usr/share/doc/tarvik/json.md, the JSON output field by field.\n";
  return page.str();
}

std::string BashCompletion(const CLI::App& app) {
  std::string all;
  std::string choices;
  for (const CLI::Option* option : ShownOptions(app)) {
    for (const std::string& name : option->get_lnames()) all += " --" + name;
    // An argument named "a|b" is one of those words.
    const std::string argument = Argument(*option);
    if (argument.find('|') != std::string::npos && !option->get_lnames().empty()) {
      std::string words = argument;
      // compgen -W splits its list on spaces, so "a|b" has to become "a b".
      for (char& c : words) c = c == '|' ? ' ' : c;
      choices += "    --" + option->get_lnames().front() + ") COMPREPLY=($(compgen -W '" + words +
                 "' -- \"$cur\")); return ;;\n";
    }
  }
  // A branch for the previous word returns early; otherwise the option names are offered. The app
  // must have at least one FILE and one DIR option, since an empty pattern is a bash syntax error,
  // and at least one shown option, since substr(1) drops the leading space of a non-empty list.
  std::ostringstream script;
  script << "# bash completion for tarvik, written by tarvik --generate bash-completion\n"
         << "_tarvik() {\n"
         << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         << "  case $prev in\n"
         << "    " << Taking(app, "FILE") << ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
         << "    " << Taking(app, "DIR") << ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
         << choices << "  esac\n"
         << "  COMPREPLY=($(compgen -W '" << all.substr(1) << "' -- \"$cur\"))\n"
         << "}\n"
         << "complete -o filenames -F _tarvik tarvik\n";
  return script.str();
}

}  // namespace tarvik
