import { Outlet } from "@tanstack/react-router";

export default function MatterLayout() {
  return <Outlet />;
}
