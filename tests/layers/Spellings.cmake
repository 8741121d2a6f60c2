# The ways of writing an include, for the text check (LayerCheckTest.cmake) and the
# compiler (LayerCompileTest.cmake): each is written into a file below a line
# "// fixture", with @INC@ the path it includes (a higher layer's, or an allowed one for
# the positive control).
# name | text | the line the text check names
set(TAVRIN_INCLUDE_SPELLINGS
  "plain|#include \"@INC@\"|2"
  "angle brackets|#include <@INC@>|2"
  "comment inside|#include /* c */ \"@INC@\"|2"
  "comment before|/* c */ #include \"@INC@\"|2"
  "comment over lines before|/* c\n   c */ #include \"@INC@\"|3"
  "comment after the hash|#/* c */include \"@INC@\"|2"
  "continued line|#include \\\n  \"@INC@\"|3"
  "continued keyword|#inc\\\nlude \"@INC@\"|3"
  "macro|#define TAVRIN_H \"@INC@\"\n#include TAVRIN_H|2"
  "macro of a macro|#define TAVRIN_H2 <@INC@>\n#define TAVRIN_H TAVRIN_H2\n#include TAVRIN_H|2"
  "digraph|%:include \"@INC@\"|2"
  "digraph with spaces|  %:  include <@INC@>|2"
  "import|#import \"@INC@\"|2"
  "include_next|#include_next \"@INC@\"|2"
  "after a string that holds a comment opener|#define TAVRIN_S \"/*\"\n#include \"@INC@\"|3")

# spelling entry -> name, the file's text for `inc`, the line
function(tavrin_spelling entry inc name_var text_var line_var)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 line)
  string(REPLACE "@INC@" "${inc}" text "${text}")
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${text_var} "// fixture\n${text}\n" PARENT_SCOPE)
  set(${line_var} "${line}" PARENT_SCOPE)
endfunction()
