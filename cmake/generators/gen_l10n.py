#!/usr/bin/env python3
"""Generates the AppLocalizations classes from the ARB message files.

Every locale is declared once, in app_<locale>.arb: a JSON object whose keys
are message names and whose values are messages in ICU message syntax
(placeholders "{name}", "{name, select, case{...} other{...}}" and
"{name, plural, one{...} other{...}}"); the template file (English) also
carries the "@name" metadata with the placeholder types and formats.

A locale with a script ("zh_Hans") is a refinement of its language ("zh"):
its class derives from the language's class and declares only the messages
it changes. Every other locale must declare every message of the template,
with the same select cases, so a variant can never silently fall back to
another language at run time.

Apostrophes are literal text (translations are full of them); there is no
ICU quoting.

Usage: gen_l10n.py --arb-dir DIR --template app_en.arb --out DIR
"""

import argparse
import json
import os
import re
import sys

PLURAL_KEYWORDS = {"zero", "one", "two", "few", "many", "other"}
CPP_TYPES = {
    "String": "const QString &",
    "int": "qint64 ",
    "DateTime": "const QDateTime &",
    "double": "double ",
    "num": "double ",
}


class ArbError(Exception):
    pass


# ---------------------------------------------------------------------------
# ICU message parsing


class Text:
    def __init__(self, value):
        self.value = value


class Placeholder:
    def __init__(self, name):
        self.name = name


class Choice:
    def __init__(self, name, kind, cases):
        self.name = name
        self.kind = kind          # "select" or "plural"
        self.cases = cases        # list of (keyword, [nodes]) in declaration order


class MessageParser:
    def __init__(self, text, where):
        self.text = text
        self.pos = 0
        self.where = where

    def fail(self, why):
        raise ArbError(f"{self.where}: {why} at offset {self.pos} in {self.text!r}")

    def parse(self):
        nodes = self.parse_nodes(top=True)
        if self.pos != len(self.text):
            self.fail("unbalanced '}'")
        return nodes

    def parse_nodes(self, top):
        nodes = []
        buf = []
        while self.pos < len(self.text):
            c = self.text[self.pos]
            if c == "{":
                if buf:
                    nodes.append(Text("".join(buf)))
                    buf = []
                nodes.append(self.parse_argument())
            elif c == "}":
                if top:
                    self.fail("unbalanced '}'")
                break
            else:
                buf.append(c)
                self.pos += 1
        if buf:
            nodes.append(Text("".join(buf)))
        return nodes

    def skip_spaces(self):
        while self.pos < len(self.text) and self.text[self.pos].isspace():
            self.pos += 1

    def read_word(self):
        self.skip_spaces()
        m = re.compile(r"[^\s{},]+").match(self.text, self.pos)
        if not m:
            self.fail("expected a name")
        self.pos = m.end()
        return m.group(0)

    def expect(self, c):
        self.skip_spaces()
        if self.pos >= len(self.text) or self.text[self.pos] != c:
            self.fail(f"expected {c!r}")
        self.pos += 1

    def parse_argument(self):
        self.expect("{")
        name = self.read_word()
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            self.fail(f"bad placeholder name {name!r}")
        self.skip_spaces()
        if self.pos < len(self.text) and self.text[self.pos] == "}":
            self.pos += 1
            return Placeholder(name)
        self.expect(",")
        kind = self.read_word()
        if kind not in ("select", "plural"):
            self.fail(f"unsupported argument kind {kind!r}")
        self.expect(",")
        cases = []
        seen = set()
        while True:
            self.skip_spaces()
            if self.pos < len(self.text) and self.text[self.pos] == "}":
                self.pos += 1
                break
            keyword = self.read_word()
            if keyword in seen:
                self.fail(f"case {keyword!r} given twice")
            seen.add(keyword)
            self.expect("{")
            body = self.parse_nodes(top=False)
            self.expect("}")
            cases.append((keyword, body))
        if "other" not in seen:
            self.fail(f"{kind} without an 'other' case")
        if kind == "plural":
            for keyword in seen:
                if keyword not in PLURAL_KEYWORDS and not re.fullmatch(r"=\d+", keyword):
                    self.fail(f"unknown plural case {keyword!r}")
        return Choice(name, kind, cases)


def placeholders_used(nodes, out=None):
    out = set() if out is None else out
    for n in nodes:
        if isinstance(n, Placeholder):
            out.add(n.name)
        elif isinstance(n, Choice):
            out.add(n.name)
            for _, body in n.cases:
                placeholders_used(body, out)
    return out


def top_choice_cases(nodes):
    """Case keywords of every choice in the message, for comparing locales."""
    result = {}
    for n in nodes:
        if isinstance(n, Choice):
            result[n.name] = sorted(k for k, _ in n.cases)
            for _, body in n.cases:
                result.update(top_choice_cases(body))
    return result


# ---------------------------------------------------------------------------
# Model


class Message:
    def __init__(self, key, params, description=None):
        self.key = key
        self.params = params      # list of (name, type, format) in signature order
        self.description = description

    @property
    def is_text(self):
        return not self.params


class Locale:
    def __init__(self, name, path, messages):
        self.name = name          # "zh_Hans"
        self.path = path
        self.messages = messages  # key -> parsed nodes (declaration order)
        parts = name.split("_")
        self.language = parts[0]
        self.script = parts[1] if len(parts) > 1 else None
        self.parent = None

    @property
    def class_name(self):
        return "AppLocalizations" + "".join(p[:1].upper() + p[1:].lower() for p in self.name.split("_"))

    @property
    def file_stem(self):
        return "app_localizations_" + self.name.lower()


def load_arb(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, json.JSONDecodeError) as e:
        raise ArbError(f"{path}: {e}")
    if not isinstance(data, dict):
        raise ArbError(f"{path}: top level is not an object")
    return data


def locale_of(path, data):
    m = re.fullmatch(r"app_([a-z]{2,3}(?:_[A-Z][a-z]{3})?)\.arb", os.path.basename(path))
    if not m:
        raise ArbError(f"{path}: file name must be app_<language>[_<Script>].arb")
    name = m.group(1)
    declared = data.get("@@locale")
    if declared is not None and declared != name:
        raise ArbError(f"{path}: @@locale {declared!r} does not match the file name")
    return name


def parse_template(path):
    data = load_arb(path)
    name = locale_of(path, data)
    messages = {}
    nodes_by_key = {}
    for key, value in data.items():
        if key.startswith("@"):
            continue
        if not re.fullmatch(r"[a-z][A-Za-z0-9]*", key):
            raise ArbError(f"{path}: message name {key!r} is not lower camel case")
        if not isinstance(value, str):
            raise ArbError(f"{path}: {key} is not a text")
        nodes = MessageParser(value, f"{path}: {key}").parse()
        meta = data.get("@" + key, {})
        declared = meta.get("placeholders", {})
        used = placeholders_used(nodes)
        if set(declared) != used:
            raise ArbError(f"{path}: {key} declares placeholders {sorted(declared)} but uses {sorted(used)}")
        params = []
        for pname, pmeta in declared.items():
            ptype = pmeta.get("type", "String")
            if ptype not in CPP_TYPES:
                raise ArbError(f"{path}: {key}.{pname} has unsupported type {ptype!r}")
            params.append((pname, ptype, pmeta.get("format")))
        for pname, ptype, pformat in params:
            if ptype == "int" and pformat not in (None, "compact"):
                raise ArbError(f"{path}: {key}.{pname}: unsupported number format {pformat!r}")
            if ptype == "DateTime" and not pformat:
                raise ArbError(f"{path}: {key}.{pname}: a date needs a skeleton format")
        description = meta.get("description")
        if description is not None and not isinstance(description, str):
            raise ArbError(f"{path}: @{key}.description is not a text")
        messages[key] = Message(key, params, " ".join(description.split()) if description else None)
        nodes_by_key[key] = nodes
    return Locale(name, path, nodes_by_key), messages


def parse_locale(path, template_messages):
    data = load_arb(path)
    name = locale_of(path, data)
    nodes_by_key = {}
    for key, value in data.items():
        if key.startswith("@"):
            continue
        if key not in template_messages:
            raise ArbError(f"{path}: {key} is not a message of the template")
        if not isinstance(value, str):
            raise ArbError(f"{path}: {key} is not a text")
        nodes_by_key[key] = MessageParser(value, f"{path}: {key}").parse()
    return Locale(name, path, nodes_by_key)


def validate(locale, template, template_messages):
    if locale.script is None:
        missing = [k for k in template_messages if k not in locale.messages]
        if missing:
            raise ArbError(f"{locale.path}: missing messages: {', '.join(missing)}")
    for key, nodes in locale.messages.items():
        allowed = {p[0] for p in template_messages[key].params}
        used = placeholders_used(nodes)
        if not used <= allowed:
            raise ArbError(f"{locale.path}: {key} uses unknown placeholders {sorted(used - allowed)}")
        ours = top_choice_cases(nodes)
        theirs = top_choice_cases(template.messages[key])
        for arg, cases in theirs.items():
            choice_kind = next(n.kind for n in iter_choices(template.messages[key]) if n.name == arg)
            if choice_kind == "select" and ours.get(arg) != cases:
                raise ArbError(f"{locale.path}: {key} must have the select cases {cases}, has {ours.get(arg)}")
            if choice_kind == "plural" and arg not in ours:
                raise ArbError(f"{locale.path}: {key} must choose on {arg}")
        for arg in ours:
            if arg not in theirs:
                raise ArbError(f"{locale.path}: {key} chooses on {arg}, the template does not")


def iter_choices(nodes):
    for n in nodes:
        if isinstance(n, Choice):
            yield n
            for _, body in n.cases:
                yield from iter_choices(body)


# ---------------------------------------------------------------------------
# C++ output


HEADER_NOTE = "// Generated by cmake/generators/gen_l10n.py from app/l10n/*.arb. Do not edit.\n"


def cpp_string(value):
    out = []
    for ch in value:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append("\\x%02x\"\"" % ord(ch))
        else:
            out.append(ch)
    return "QStringLiteral(\"" + "".join(out) + "\")"


def signature(message, class_name=None):
    params = ", ".join(f"{CPP_TYPES[t]}{n}" for n, t, _ in message.params)
    prefix = f"{class_name}::" if class_name else ""
    return f"QString {prefix}{message.key}({params}) const"


def placeholder_expr(message, name):
    for pname, ptype, pformat in message.params:
        if pname != name:
            continue
        if ptype == "String":
            return name
        if ptype == "int":
            return f"{name}String"
        if ptype in ("double", "num"):
            return f"QString::number({name})"
        if ptype == "DateTime":
            return f"{name}String"
    raise ArbError(f"{message.key}: unknown placeholder {name}")


def emit_nodes(message, nodes, indent):
    """Statements appending the message to `result`; choices become branches."""
    lines = []
    pad = " " * indent
    for n in nodes:
        if isinstance(n, Text):
            lines.append(f"{pad}result += {cpp_string(n.value)};")
        elif isinstance(n, Placeholder):
            lines.append(f"{pad}result += {placeholder_expr(message, n.name)};")
        else:
            lines.extend(emit_choice(message, n, indent))
    return lines


def emit_choice(message, choice, indent):
    pad = " " * indent
    lines = []
    cases = [(k, b) for k, b in choice.cases if k != "other"]
    other = next(b for k, b in choice.cases if k == "other")
    if choice.kind == "select":
        conditions = [f"{choice.name} == u\"{k}\"" for k, _ in cases]
        body_indent = indent
    else:
        # The plural form is chosen once, in its own block so that nested
        # plurals get their own variable.
        forms = ", ".join(f"u\"{k}\"" for k, _ in choice.cases)
        var = f"{choice.name}Form"
        lines.append(f"{pad}{{")
        body_indent = indent + 4
        lines.append(" " * body_indent
                     + f"const QString {var} = LocaleFormatting::pluralForm(localeName, {choice.name}, {{{forms}}});")
        conditions = [f"{var} == u\"{k}\"" for k, _ in cases]
    inner = " " * body_indent
    for i, (cond, (_, body)) in enumerate(zip(conditions, cases)):
        lines.append(f"{inner}{'if' if i == 0 else '} else if'} ({cond}) {{")
        lines.extend(emit_nodes(message, body, body_indent + 4))
    if cases:
        lines.append(f"{inner}}} else {{")
        lines.extend(emit_nodes(message, other, body_indent + 4))
        lines.append(f"{inner}}}")
    else:
        lines.extend(emit_nodes(message, other, body_indent))
    if choice.kind == "plural":
        lines.append(f"{pad}}}")
    return lines


def emit_method(message, nodes, class_name):
    body = []
    if message.is_text and len(nodes) <= 1 and all(isinstance(n, Text) for n in nodes):
        value = nodes[0].value if nodes else ""
        return [f"{signature(message, class_name)}", "{", f"    return {cpp_string(value)};", "}"]
    used = placeholders_used(nodes)
    for pname, ptype, pformat in message.params:
        if pname not in used:
            body.append(f"    Q_UNUSED({pname})")
            continue
        if ptype == "int":
            fmt = "compactNumber" if pformat == "compact" else "decimalNumber"
            body.append(f"    const QString {pname}String = LocaleFormatting::{fmt}(localeName, {pname});")
        elif ptype == "DateTime":
            body.append(f"    const QString {pname}String = LocaleFormatting::formatDate(localeName, {pname}, u\"{pformat}\");")
    body.append("    QString result;")
    body.extend(emit_nodes(message, nodes, 4))
    body.append("    return result;")
    return [f"{signature(message, class_name)}", "{"] + body + ["}"]


def write(path, text, written):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    written.append(path)


def generate_base(out, template_messages, locales, written):
    keys = list(template_messages)
    h = [HEADER_NOTE, "#pragma once\n",
         "#include <QDateTime>", "#include <QLocale>", "#include <QString>", "#include <QStringList>",
         "#include <QStringView>", "", "#include <memory>", "",
         "class LocalizationScope;", "class QObject;", "",
         "// The UI texts of one locale. Screens borrow the variant in force through of();",
         "// each variant answers every message, there is no fallback between languages.",
         "class AppLocalizations",
         "{",
         "public:",
         "    explicit AppLocalizations(QString localeName);",
         "    virtual ~AppLocalizations();",
         "    AppLocalizations(const AppLocalizations &) = delete;",
         "    AppLocalizations &operator=(const AppLocalizations &) = delete;",
         "",
         "    // Canonical name of the variant: \"en\", \"zh_Hans\", ...",
         "    const QString localeName;",
         "",
         "    // The variant of the current UI locale. The reference stays valid for the",
         "    // life of the process, also across locale changes.",
         "    static const AppLocalizations &of(const QObject *context);",
         "    // Sets the process-wide UI locale; an unsupported locale falls back to English.",
         "    // A QLocale always carries a script, Qt's guess when none was asked for, so",
         "    // only the name form (\"zh\", \"zh_Hans\") can select a script variant.",
         "    static void setCurrentLocale(const QLocale &locale);",
         "    static void setCurrentLocale(QStringView localeName);",
         "    static QLocale currentLocale();",
         "    // Emits localeChanged(QLocale) after the UI locale changed.",
         "    static LocalizationScope *localeNotifier();",
         "    // The UI locale name for a main-language code (\"en\", \"zh_Hans\", \"in\"): one",
         "    // that reaches the matching variant; codes without UI texts give English.",
         "    static QString uiLocaleForLanguageCode(QStringView code);",
         "    // In the order the root view offers them: ar ... zh, zh_Hans, zh_Hant.",
         "    static const QStringList &supportedLocaleNames();",
         ""]
    for key in keys:
        description = template_messages[key].description
        if description:
            h.append(f"    // {description}")
        h.append(f"    virtual {signature(template_messages[key])} = 0;")
    h += ["};", "",
          "// A new variant for the locale; throws UnsupportedLocaleError for a language",
          "// without UI texts. The name form keeps an absent script absent (\"zh\" is not",
          "// \"zh_Hans\"), which a QLocale cannot express.",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView localeName);", ""]
    write(os.path.join(out, "app_localizations.h"), "\n".join(h), written)

    c = [HEADER_NOTE, '#include "i18n/app_localizations.h"', ""]
    for loc in locales:
        c.append(f'#include "i18n/{loc.file_stem}.h"')
    c += ['#include "l10n/locale_parts.h"', '#include "l10n/unsupported_locale_error.h"', "",
          "namespace {", "",
          "std::unique_ptr<AppLocalizations> lookupByParts(const LocaleParts &locale)", "{"]
    scripted = [l for l in locales if l.script]
    for language in sorted({l.language for l in scripted}):
        c.append(f"    if (locale.language == u\"{language}\") {{")
        for l in scripted:
            if l.language == language:
                c.append(f"        if (locale.script == u\"{l.script}\")")
                c.append(f"            return std::make_unique<{l.class_name}>();")
        c.append("    }")
    for l in locales:
        if not l.script:
            c.append(f"    if (locale.language == u\"{l.language}\")")
            c.append(f"        return std::make_unique<{l.class_name}>();")
    c += ["    throw UnsupportedLocaleError(locale.name());", "}", "", "} // namespace", "",
          "AppLocalizations::AppLocalizations(QString name)", "    : localeName(std::move(name))", "{", "}", "",
          "AppLocalizations::~AppLocalizations() = default;", "",
          "const QStringList &AppLocalizations::supportedLocaleNames()", "{",
          "    static const QStringList names{" + ", ".join(f'QStringLiteral("{l.name}")' for l in locales) + "};",
          "    return names;", "}", "",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale)", "{",
          "    return lookupByParts(LocaleParts::fromQLocale(locale));", "}", "",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView localeName)", "{",
          "    return lookupByParts(LocaleParts::fromName(localeName));", "}", ""]
    write(os.path.join(out, "app_localizations.cpp"), "\n".join(c), written)


def generate_delegate(out, locales, written):
    languages = sorted({l.language for l in locales})
    h = [HEADER_NOTE, "#pragma once\n", '#include "i18n/app_localizations.h"', "",
         "// How the root view obtains the texts of a locale.",
         "class AppLocalizationsDelegate final",
         "{",
         "public:",
         "    // By the canonical language code alone (\"in\" is Indonesian); script and",
         "    // territory play no part.",
         "    static bool isSupported(const QLocale &locale);",
         "    static bool isSupported(QStringView localeName);",
         "    static std::unique_ptr<AppLocalizations> load(const QLocale &locale);",
         "    // Variants are stateless: a rebuilt view never needs a fresh one.",
         "    static constexpr bool shouldReload() { return false; }",
         "    static const QStringList &supportedLanguageCodes();",
         "};", ""]
    write(os.path.join(out, "app_localizations_delegate.h"), "\n".join(h), written)
    c = [HEADER_NOTE, '#include "i18n/app_localizations_delegate.h"', "", '#include "l10n/locale_parts.h"', "",
         "const QStringList &AppLocalizationsDelegate::supportedLanguageCodes()", "{",
         "    static const QStringList codes{" + ", ".join(f'QStringLiteral("{x}")' for x in languages) + "};",
         "    return codes;", "}", "",
         "bool AppLocalizationsDelegate::isSupported(const QLocale &locale)", "{",
         "    return supportedLanguageCodes().contains(LocaleParts::fromQLocale(locale).language);", "}", "",
         "bool AppLocalizationsDelegate::isSupported(QStringView localeName)", "{",
         "    return supportedLanguageCodes().contains(LocaleParts::fromName(localeName).language);", "}", "",
         "std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale)", "{",
         "    return lookupAppLocalizations(locale);", "}", ""]
    write(os.path.join(out, "app_localizations_delegate.cpp"), "\n".join(c), written)


def generate_variant(out, loc, template_messages, written):
    base = loc.parent.class_name if loc.parent else "AppLocalizations"
    base_header = "i18n/" + (loc.parent.file_stem if loc.parent else "app_localizations") + ".h"
    final = "" if loc.children else " final"
    h = [HEADER_NOTE, "#pragma once\n", f'#include "{base_header}"', "",
         f"class {loc.class_name}{final} : public {base}", "{", "public:"]
    if loc.children:
        h.append(f"    explicit {loc.class_name}(QString localeName = QStringLiteral(\"{loc.name}\"));")
    else:
        h.append(f"    {loc.class_name}();")
    h.append("")
    keys = [k for k in template_messages if k in loc.messages]
    for key in keys:
        h.append(f"    {signature(template_messages[key])} override;")
    h += ["};", ""]
    write(os.path.join(out, loc.file_stem + ".h"), "\n".join(h), written)

    c = [HEADER_NOTE, f'#include "i18n/{loc.file_stem}.h"', "", '#include "l10n/locale_formatting.h"', ""]
    if loc.children:
        c += [f"{loc.class_name}::{loc.class_name}(QString localeName)",
              f"    : {base}(std::move(localeName))", "{", "}", ""]
    else:
        arg = f"QStringLiteral(\"{loc.name}\")"
        c += [f"{loc.class_name}::{loc.class_name}()", f"    : {base}({arg})", "{", "}", ""]
    for key in keys:
        c.extend(emit_method(template_messages[key], loc.messages[key], loc.class_name))
        c.append("")
    write(os.path.join(out, loc.file_stem + ".cpp"), "\n".join(c), written)


def generate_catalog(out, template_messages, locales, written):
    h = [HEADER_NOTE, "#pragma once\n", '#include "i18n/app_localizations.h"', "", "#include <vector>", "",
         "// Every message by name, for code that has to walk all texts of a variant",
         "// (completeness checks) rather than call them one by one.",
         "class AppLocalizationsCatalog final",
         "{",
         "public:",
         "    struct TextGetter",
         "    {",
         "        const char *key;",
         "        QString (AppLocalizations::*get)() const;",
         "    };",
         "    struct ChoiceMethod",
         "    {",
         "        const char *key;",
         "        QString (AppLocalizations::*get)(const QString &) const;",
         "        QStringList cases; // without \"other\"",
         "    };",
         "",
         "    static const std::vector<TextGetter> &textGetters();",
         "    // The messages with one text argument that choose among fixed cases.",
         "    static const std::vector<ChoiceMethod> &choiceMethods();",
         "    // Every message name, in declaration order.",
         "    static const QStringList &messageKeys();",
         "    // The messages a locale declares itself (a script variant declares only",
         "    // what it changes in its language's variant).",
         "    static QStringList declaredKeys(QStringView localeName);",
         "};", ""]
    write(os.path.join(out, "app_localizations_catalog.h"), "\n".join(h), written)
    c = [HEADER_NOTE, '#include "i18n/app_localizations_catalog.h"', "",
         "const std::vector<AppLocalizationsCatalog::TextGetter> &AppLocalizationsCatalog::textGetters()", "{",
         "    static const std::vector<TextGetter> getters{"]
    template = next(l for l in locales if l.name == args_template_name)
    for key, m in template_messages.items():
        if m.is_text:
            c.append(f"        {{\"{key}\", &AppLocalizations::{key}}},")
    c += ["    };", "    return getters;", "}", "",
          "const std::vector<AppLocalizationsCatalog::ChoiceMethod> &AppLocalizationsCatalog::choiceMethods()", "{",
          "    static const std::vector<ChoiceMethod> methods{"]
    for key, m in template_messages.items():
        if len(m.params) == 1 and m.params[0][1] == "String":
            choices = list(iter_choices(template.messages[key]))
            if len(choices) == 1 and choices[0].kind == "select" and choices[0].name == m.params[0][0]:
                cases = ", ".join(f'QStringLiteral("{k}")' for k, _ in choices[0].cases if k != "other")
                c.append(f"        {{\"{key}\", &AppLocalizations::{key}, {{{cases}}}}},")
    c += ["    };", "    return methods;", "}", "",
          "const QStringList &AppLocalizationsCatalog::messageKeys()", "{",
          "    static const QStringList keys{" + ", ".join(f'QStringLiteral("{k}")' for k in template_messages) + "};",
          "    return keys;", "}", "",
          "QStringList AppLocalizationsCatalog::declaredKeys(QStringView localeName)", "{"]
    for loc in locales:
        keys = ", ".join(f'QStringLiteral("{k}")' for k in template_messages if k in loc.messages)
        c.append(f"    if (localeName == u\"{loc.name}\")")
        c.append(f"        return {{{keys}}};")
    c += ["    return {};", "}", ""]
    write(os.path.join(out, "app_localizations_catalog.cpp"), "\n".join(c), written)


args_template_name = None


def main():
    global args_template_name
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--arb-dir", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--list-outputs", action="store_true",
                        help="print the files that would be generated and stop")
    args = parser.parse_args()

    try:
        template_path = os.path.join(args.arb_dir, args.template)
        template, template_messages = parse_template(template_path)
        args_template_name = template.name
        locales = {template.name: template}
        for entry in sorted(os.listdir(args.arb_dir)):
            if not entry.endswith(".arb") or entry == args.template:
                continue
            loc = parse_locale(os.path.join(args.arb_dir, entry), template_messages)
            if loc.name in locales:
                raise ArbError(f"{entry}: locale {loc.name} declared twice")
            locales[loc.name] = loc
        for loc in locales.values():
            loc.children = [c for c in locales.values() if c.script and c.language == loc.name]
            if loc.script:
                loc.parent = locales.get(loc.language)
                if loc.parent is None:
                    raise ArbError(f"{loc.path}: no app_{loc.language}.arb to refine")
        for loc in locales.values():
            validate(loc, template, template_messages)
        # Languages in code order, each followed by its script variants.
        ordered = sorted((l for l in locales.values() if not l.script), key=lambda l: l.name)
        ordered += sorted((l for l in locales.values() if l.script), key=lambda l: l.name)

        if args.list_outputs:
            names = ["app_localizations", "app_localizations_delegate", "app_localizations_catalog"]
            names += [l.file_stem for l in ordered]
            print(";".join(os.path.join(args.out, n + ext) for n in names for ext in (".h", ".cpp")))
            return 0

        written = []
        generate_base(args.out, template_messages, ordered, written)
        generate_delegate(args.out, ordered, written)
        generate_catalog(args.out, template_messages, ordered, written)
        for loc in ordered:
            generate_variant(args.out, loc, template_messages, written)
    except ArbError as e:
        print(f"gen_l10n: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
