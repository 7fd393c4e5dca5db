# -Wconversion is left out on purpose: the board code works in 8- and 16-bit words and every
# expression on them is promoted to int, so it would flag nearly every line of register code.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(JEXLOGIC_WERROR)
  add_compile_options(-Werror)
endif()
