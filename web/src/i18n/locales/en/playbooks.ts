export default {
  page: {
    heading: "Playbooks",
  },
};
