// The viewer's entry point (the driver lands with the viewer).
int main() { return 0; }
