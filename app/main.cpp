// main.cpp - the Quillbrook demonstrator.
#include "glut_app.h"

int main(int argc, char** argv) { return runApplication(argc, argv); }
