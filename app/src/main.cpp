/*
 * Hands the arguments and the build's update settings to run_program, whose result is the exit
 * code.
 */
#include "startup.hpp"

int main(int argc, char** argv) { return norvo::app::run_program(argc, argv, norvo::app::update_settings_of_build()); }
