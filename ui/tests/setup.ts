import { configure } from "@testing-library/react";

// Rendering the whole application in a simulated page is slow on a busy machine.
configure({ asyncUtilTimeout: 15000 });
