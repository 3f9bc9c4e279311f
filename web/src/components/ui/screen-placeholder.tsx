// Stands in for a screen that a later change fills; it shows the screen's
// heading so the frame around it can be seen and tested.
export function ScreenPlaceholder({ heading }: { heading?: string }) {
  return <section className="p-6">{heading !== undefined && <h1 className="font-doc text-2xl">{heading}</h1>}</section>;
}
